// The bodies of the shared tile core, for the one .cpp of each tile class that instantiates it
// (template class UCTileWidget<Base, Tile>). Other files include UCTileWidget.h only.
#pragma once

#include "UCTileWidget.h"

#define UC_TILE_TEMPLATE template <class Base, class Tile>
#define UC_TILE UCTileWidget<Base, Tile>

#include "UCTileWidgetBars.inl"
#include "UCTileWidgetEditors.inl"
#include "UCTileWidgetInput.inl"
#include "UCTileWidgetPaint.inl"
#include "UCTileWidgetPanels.inl"
#include "UCTileWidgetStates.inl"
#include "UCTileWidgetTextures.inl"

#undef UC_TILE
#undef UC_TILE_TEMPLATE
