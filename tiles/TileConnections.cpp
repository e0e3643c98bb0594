// Connections by signature that skip receivers without the slot, and say so.
#include "TileConnections.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutex>
#include <QObject>

#include <utility>

namespace TileConnections {

namespace {

// Looks a slot or signal up in the receiver's meta-object before connecting by signature, so a
// missing one ends in a report and false. connectIfDeclared either connects or passes the miss to
// reportMiss, which logs it unless isKnownAbsent matches and then calls the observer. That
// observer is one process-wide function behind one mutex, used by both setMissObserver and
// reportMiss.
QMutex& observerLock()
{
    static QMutex lock;
    return lock;
}

MissObserver& observer()
{
    static MissObserver current;
    return current;
}

void reportMiss(const QObject* receiver, const char* signal, const QByteArray& slot)
{
    Miss miss{receiver->metaObject()->className(), slot,
              QMetaObject::normalizedSignature(*signal ? signal + 1 : signal)};
    if (!isKnownAbsent(slot))
        qWarning().noquote() << kMissPrefix << miss.receiverClass + "::" + miss.slot << "for" << miss.signal;
    MissObserver current;
    {
        // The lock covers just the copy. The observer runs after its release, so it may call
        // setMissObserver itself without a deadlock on this non-recursive mutex.
        QMutexLocker lock(&observerLock());
        current = observer();
    }
    if (current)
        current(miss);
}

} // namespace

bool connectIfDeclared(const QObject* sender, const char* signal, const QObject* receiver, const char* slot)
{
    if (!sender || !receiver || !signal || !slot || !*slot)
        return false;
    // SLOT() and SIGNAL() put a code digit before the signature; a signal may relay a signal.
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    const QMetaObject* meta = receiver->metaObject();
    // SIGNAL() writes the digit 2 and SLOT() the digit 1, so "2clicked()" is sought among the
    // signals and "1hide()" among the slots.
    const int index = *slot == '2' ? meta->indexOfSignal(signature.constData()) : meta->indexOfSlot(signature.constData());
    if (index < 0) {
        reportMiss(receiver, signal, signature);
        return false;
    }
    // A signal the sender lacks, or arguments that do not match, also gives false here, but
    // without a miss report.
    return bool(QObject::connect(sender, signal, receiver, slot));
}

MissObserver setMissObserver(MissObserver next)
{
    QMutexLocker lock(&observerLock());
    return std::exchange(observer(), std::move(next));
}

bool isKnownAbsent(const QByteArray& slot)
{
    return slot == "slotPtzControl(int,PTZCMD::CMD)" || slot == "slotTovakDeviceDetailOpen(QString)";
}

} // namespace TileConnections
