// Signature connections between a tile, its bars and its owners. A tile or bar may live under any
// widget (a display tab, a test, a preview), so a slot that the receiver lacks is left unconnected
// instead of being reported as a broken connection.
#pragma once

class QObject;

namespace TileConnections {

// signal and slot as SIGNAL() and SLOT() give them (slot may also be a SIGNAL()); false when nothing was connected.
bool connectIfDeclared(const QObject* sender, const char* signal, const QObject* receiver, const char* slot);

} // namespace TileConnections
