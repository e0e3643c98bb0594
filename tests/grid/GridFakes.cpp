// Counters of the circle stand-in.
#include "GridFakes.h"

int FakeCircle::live = 0;
std::vector<FakeCircle*> FakeCircle::made;
