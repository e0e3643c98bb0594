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
    // SLOT() and SIGNAL() put a code digit before the signature; a signal may relay a signal.
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    const QMetaObject* meta = receiver->metaObject();
    const int index = *slot == '2' ? meta->indexOfSignal(signature.constData()) : meta->indexOfSlot(signature.constData());
    if (index < 0)
        return false;
    return bool(QObject::connect(sender, signal, receiver, slot));
}

} // namespace TileConnections
