// Relay and sensor bar: buttons that show the states a device reports.
#include "UCScreenControlMenu.h"

#include "ui_UCScreenControlMenu.h"

#include "CConfiguration.h"

// Builds the bar from its form and shows reported states on its buttons. A report enters through
// setSensorStatusChange, which finds the button with relayButton or sensorButton and sets its
// checked state; the two click slots do nothing.
UCScreenControlMenu::UCScreenControlMenu(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::UCScreenControlMenu>()), mParent(parent)
{
    ui->setupUi(this);
    setStyleSheet(configuration.styleSheetText);
}

UCScreenControlMenu::~UCScreenControlMenu() = default;

// Index 0 gives pbCtrlRelay_1 and 3 gives pbCtrlRelay_4; other values give null, which callers
// must test.
QPushButton* UCScreenControlMenu::relayButton(int index) const
{
    QPushButton* const buttons[] = {ui->pbCtrlRelay_1, ui->pbCtrlRelay_2, ui->pbCtrlRelay_3, ui->pbCtrlRelay_4};
    return index >= 0 && index < 4 ? buttons[index] : nullptr;
}

QPushButton* UCScreenControlMenu::sensorButton(int index) const
{
    QPushButton* const buttons[] = {ui->pbCtrlSensor_1, ui->pbCtrlSensor_2, ui->pbCtrlSensor_3,
                                    ui->pbCtrlSensor_4};
    return index >= 0 && index < 4 ? buttons[index] : nullptr;
}

// Kind 29 with index 2 sets pbCtrlRelay_3. Other kinds, or an index outside 0 to 3, leave button
// null and the report is dropped.
void UCScreenControlMenu::setSensorStatusChange(int kind, int index, bool on)
{
    QPushButton* button = nullptr;
    if (kind == 2 || kind == 3)
        button = sensorButton(index);
    else if (kind == 29 || kind == 30)
        button = relayButton(index);
    if (button)
        button->setChecked(on);
}

// Empty by design: relays and sensors are not driven from the player.
void UCScreenControlMenu::slotControlRelayClicked() {}

void UCScreenControlMenu::slotControlSensorClicked() {}
