// What Qt says about style sheets and the pictures they name while one of these is alive; other
// messages go on to the handler that was installed before.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class StyleWarnings
{
public:
    StyleWarnings()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&StyleWarnings::handle);
    }
    ~StyleWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    StyleWarnings(const StyleWarnings&) = delete;
    StyleWarnings& operator=(const StyleWarnings&) = delete;

    QStringList taken() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_self && (text.contains("Could not parse") || text.contains("Unknown property")
                       || text.contains("Could not create pixmap"))) {
            QMutexLocker lock(&s_self->m_mutex);
            s_self->m_messages << text;
            return;
        }
        if (s_self && s_self->m_previous)
            s_self->m_previous(type, context, text);
    }

    static inline StyleWarnings* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};
