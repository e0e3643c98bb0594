// The last recorded date and time of a recorder.
#pragma once

#include "AnsDateTime.h"

namespace KESWIN {

class AnsLastDateTime : public AnsDateTime
{
};

} // namespace KESWIN
