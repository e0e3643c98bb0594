// The part of an event record that carries further site texts and the readings; the list owns
// its items, so copying a record copies every reading.
#pragma once

#include "METADATA_ITEM.h"

#include <cstdint>
#include <string>
#include <vector>

struct XML_EVENTDATA
{
    XML_EVENTDATA() = default;
    XML_EVENTDATA(const XML_EVENTDATA&) = default;
    XML_EVENTDATA& operator=(const XML_EVENTDATA&) = default;
    virtual ~XML_EVENTDATA() = default;

    int32_t port = 0;           // the site's port (site_port of metadata rows)
    std::string name;           // the site's name (site_name)
    int32_t totalCamera = 0;    // the site's camera count (site_totalcam)
    std::string text1;
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::string text2;
    std::string text3;
    int32_t value3 = 0;
    int32_t value4 = 0;
    std::string text4;
    int32_t value5 = 0;
    std::string text5;
    std::string text6;
    std::string text7;
    std::vector<METADATA_ITEM> items;
};
