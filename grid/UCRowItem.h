// One row of the display grid.
#pragma once

#include <QList>
#include <QObject>

class UCColumnItem;

class UCRowItem : public QObject
{
    Q_OBJECT
public:
    UCRowItem() = default;
    ~UCRowItem() override;
    UCRowItem(const UCRowItem&) = delete;
    UCRowItem& operator=(const UCRowItem&) = delete;

    // Owned by the row: its destructor deletes the items, so a copied row would delete them twice.
    QList<UCColumnItem*> mColumns;
};
