// A bar of four relay and four sensor toggle buttons that mirror a device's states.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class UCScreenControlMenu;
}
class QPushButton;

class UCScreenControlMenu : public QWidget
{
    Q_OBJECT
public:
    explicit UCScreenControlMenu(QWidget* parent = nullptr);
    ~UCScreenControlMenu() override;

    // kind 2 or 3: sensor button index; 29 or 30: relay button index (0 to 3).
    void setSensorStatusChange(int kind, int index, bool on);

    QPushButton* relayButton(int index) const;
    QPushButton* sensorButton(int index) const;

public slots:
    void slotControlRelayClicked();
    void slotControlSensorClicked();

private:
    std::unique_ptr<Ui::UCScreenControlMenu> ui;
    QWidget* mParent = nullptr;
};
