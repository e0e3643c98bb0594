// The login request's record.
#include "ReqLogin.h"

#include <algorithm>
#include <cstring>

namespace KESWIN {

namespace {

// Copies up to the first zero byte in the text, or size - 1 bytes if that is less, and returns the
// count with the NUL. A text of 300 bytes in a field of 256 keeps 255 and returns 256; an empty
// one returns 1.
quint16 copyCut(char* field, int size, const std::string& text)
{
    std::memset(field, 0, static_cast<std::size_t>(size));
    const std::size_t n = std::min(std::strlen(text.c_str()), static_cast<std::size_t>(size - 1));
    std::memcpy(field, text.data(), n);
    return static_cast<quint16>(n + 1);
}

} // namespace

void ReqLogin::setAccount(const std::string& userName, const std::string& secret)
{
    userLength = copyCut(user, TEXT_SIZE, userName);
    passwordLength = copyCut(password, TEXT_SIZE, secret);
}

} // namespace KESWIN
