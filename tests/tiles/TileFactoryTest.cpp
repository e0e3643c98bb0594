// The tile factory and the interface's plain queries.
#include "IDPWidget.h"
#include "NDWidget.h"

#include <gtest/gtest.h>

TEST(TileFactory, Placeholder)
{
    IDPWidget* tile = nullptr;
    ASSERT_TRUE(CreateDPWidget(&tile, IDPWidget::DISPLAY_PAINTER, nullptr, IDPWidget::WIDGET_VIDEO, nullptr, false,
                               IDPWidget::PANORAMA_HORIZONTAL, 1));
    EXPECT_TRUE(DestroyDPWidget(&tile));
}
