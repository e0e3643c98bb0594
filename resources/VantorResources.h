// The images compiled into the programs; a static library's resources must be registered by hand.
#pragma once

namespace VantorResources {

// Registers ":/OSTREL/images/..." once; later calls do nothing.
void init();

} // namespace VantorResources
