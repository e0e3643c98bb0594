// Names of the simulator's faults on its command line.
#pragma once

#include "CRecorderSimulator.h"

#include <string>

class CSimulatorFaultNames
{
public:
    static bool parse(const std::string& name, CRecorderSimulator::FAULT* fault);
    static std::string list();
};
