// Names of the simulator's faults on its command line.
#include "CSimulatorFaultNames.h"

#include <utility>

namespace {

using FAULT = CRecorderSimulator::FAULT;

// One table serves both directions: parse() compares a name with each row, exactly and with case,
// and list() joins the names in this order. A fault without a row can be neither chosen nor
// listed.
const std::pair<const char*, FAULT> NAMES[] = {
    {"none", FAULT::NONE},
    {"refuse-login", FAULT::REFUSE_LOGIN},
    {"device-info-unsupported", FAULT::DEVICE_INFO_UNSUPPORTED},
    {"slow", FAULT::SLOW_ANSWERS},
    {"ignore-keepalive", FAULT::IGNORE_KEEPALIVE},
    {"silent", FAULT::GO_SILENT},
    {"cut-during-copy", FAULT::CUT_DURING_COPY},
    {"reset-during-copy", FAULT::RESET_DURING_COPY},
    {"cut-after-requests", FAULT::CUT_AFTER_REQUESTS},
    {"oversized-body", FAULT::OVERSIZED_BODY},
    {"short-body", FAULT::SHORT_BODY},
    {"short-body-first", FAULT::SHORT_BODY_FIRST},
    {"garbage-body", FAULT::GARBAGE_BODY},
    {"bad-counts", FAULT::BAD_COUNTS},
    {"stall-during-copy", FAULT::STALL_DURING_COPY},
    {"slow-copy", FAULT::SLOW_COPY},
    {"paced", FAULT::PACED_ANSWERS},
};

} // namespace

// On false *fault keeps its old value, so a caller may set a default first.
bool CSimulatorFaultNames::parse(const std::string& name, CRecorderSimulator::FAULT* fault)
{
    for (const auto& [text, value] : NAMES)
        if (name == text) {
            *fault = value;
            return true;
        }
    return false;
}

std::string CSimulatorFaultNames::list()
{
    std::string out;
    for (const auto& entry : NAMES)
        out += (out.empty() ? "" : ", ") + std::string(entry.first);
    return out;
}
