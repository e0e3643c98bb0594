// One picture source of a tile: which site and channel feed it, and its newest picture.
#pragma once

#include <vector>

class ISite;

// The picture part of a texture item.
struct UPDATE_IMAGE
{
    int pictureIndex = 0;   // index into the tile's pictures; the OpenGL tile's texture name (0 none)
    int textureWidth = 0;   // used by the OpenGL tile only
    int textureHeight = 0;
    std::vector<unsigned char> buffer; // RGBA, only when pictures are not copied straight in
    int width = 0;          // size of the newest picture
    int height = 0;
    int sourceWidth = 0;    // size as recorded, before the decoder scaled it
    int sourceHeight = 0;
    bool updated = false;   // a picture arrived that the tick has not counted yet
    bool pending = false;   // OpenGL tile: the buffer holds a picture its texture does not have yet
};

struct TEXTURE_ITEM
{
    ISite* site = nullptr;  // null until the display tab binds the item
    int channel = -1;
    int pictureIndex = 0;
    int date = 0;           // yyyymmdd of the newest picture
    int time = 0;           // hhmmss
    UPDATE_IMAGE image;
};
