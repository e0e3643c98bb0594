// The first recorded date and time of a recorder.
#pragma once

#include "AnsDateTime.h"

namespace KESWIN {

class AnsFirstDateTime : public AnsDateTime
{
};

} // namespace KESWIN
