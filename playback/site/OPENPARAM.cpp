#include "OPENPARAM.h"

// Every member, texts and callbacks included, is copied by value.
OPENPARAM::OPENPARAM() = default;
OPENPARAM::OPENPARAM(const OPENPARAM& other) = default;
OPENPARAM& OPENPARAM::operator=(const OPENPARAM& other) = default;
OPENPARAM::~OPENPARAM() = default;
