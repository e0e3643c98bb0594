#include "OPENSITEPARAM.h"

// Every member, texts and callbacks included, is copied by value.
OPENSITEPARAM::OPENSITEPARAM() = default;
OPENSITEPARAM::OPENSITEPARAM(const OPENSITEPARAM& other) = default;
OPENSITEPARAM& OPENSITEPARAM::operator=(const OPENSITEPARAM& other) = default;
OPENSITEPARAM::~OPENSITEPARAM() = default;
