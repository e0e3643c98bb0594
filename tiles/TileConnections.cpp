// Connections by signature that skip receivers without the slot.
#include "TileConnections.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

namespace TileConnections {

bool connectIfDeclared(const QObject* sender, const char* signal, const QObject* receiver, const char* slot)
{
    if (!sender || !receiver || !signal || !slot || !*slot)
        return false;
    // SLOT() puts a code digit before the signature.
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    if (receiver->metaObject()->indexOfSlot(signature.constData()) < 0)
        return false;
    return bool(QObject::connect(sender, signal, receiver, slot));
}

} // namespace TileConnections
