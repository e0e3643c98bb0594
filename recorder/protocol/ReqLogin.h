// The login request's record. The client writes its body itself (see CRecorderRequests::login).
#pragma once

#include "KESWIN.h"

#include <string>

namespace KESWIN {

class ReqLogin : public PacketHeader
{
public:
    static constexpr int TEXT_SIZE = 256;

    quint16 userLength = 0;      // bytes of the user name with its NUL
    char user[TEXT_SIZE] = {};
    quint16 passwordLength = 0;  // bytes of the password with its NUL
    char password[TEXT_SIZE] = {};
    quint8 flag = 1;

    // Copies both texts, each cut to 255 bytes so that its NUL always fits.
    void setAccount(const std::string& userName, const std::string& secret);
};

} // namespace KESWIN
