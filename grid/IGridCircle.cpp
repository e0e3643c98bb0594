// Factory of the grid's busy circles.
#include "IGridCircle.h"

namespace {
GridCircleFactory& factory()
{
    static GridCircleFactory f;
    return f;
}
} // namespace

IGridCircle* CreateGridCircle(QWidget* parent)
{
    return factory() ? factory()(parent) : nullptr;
}

void SetGridCircleFactory(GridCircleFactory f)
{
    factory() = std::move(f);
}
