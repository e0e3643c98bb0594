// Signature connections from a tile and its panels to the owners above the tiles (the display tab,
// the main window). A tile may live under any widget (a display tab, a test, a preview), so a slot
// that the receiver lacks is left unconnected;
// the miss is logged and reported to an observer, so a program that needs every connection (the
// player) can prove that it gets them.
#pragma once

#include <QByteArray>

#include <functional>

class QObject;

namespace TileConnections {

// The prefix of the warning logged for a receiver that lacks the slot.
constexpr const char* kMissPrefix = "Tile connection without receiver:";

// signal and slot as SIGNAL() and SLOT() give them (slot may also be a SIGNAL()); false when nothing
// was connected. A null sender or receiver is no miss: nobody asked for the connection.
bool connectIfDeclared(const QObject* sender, const char* signal, const QObject* receiver, const char* slot);

// One connection left out because the receiver has no such slot or signal.
struct Miss {
    QByteArray receiverClass; // class name of the receiver's meta-object
    QByteArray slot;          // normalised signature, without the SLOT()/SIGNAL() code digit
    QByteArray signal;        // the sender's signal, likewise
};

// Called with every miss while set (an empty function stops it); returns the observer it replaces.
using MissObserver = std::function<void(const Miss&)>;
MissObserver setMissObserver(MissObserver observer);

// Slots the tiles name that the player's main window does not have on purpose: PTZ commands and the
// device-detail request have no effect there. Their misses are reported but not logged.
bool isKnownAbsent(const QByteArray& slot);

} // namespace TileConnections
