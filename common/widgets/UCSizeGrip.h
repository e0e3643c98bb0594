// Resize grip for frameless windows that can be held to one direction, so that a grip along an
// edge resizes the window only across that edge.
#pragma once

#include <QSizeGrip>

class QMouseEvent;

class UCSizeGrip : public QSizeGrip
{
    Q_OBJECT
public:
    enum GRIP_TYPE {
        GRIP_VERTICAL = 1,    // only the height changes
        GRIP_HORIZONTAL = 2,  // only the width changes
    };

    UCSizeGrip(QWidget* parent, GRIP_TYPE type);
    ~UCSizeGrip() override;

    int gripType() const { return m_type; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_type;
    // Where the last press was, truncated from the event's positions.
    int m_pressLocalY = 0;
    int m_pressWindowY = 0;
    int m_pressScreenY = 0;
    int m_pressLocalX = 0;
    int m_pressWindowX = 0;
    int m_pressScreenX = 0;
};
