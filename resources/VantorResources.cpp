#include "VantorResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be called outside any namespace.
static void registerImages()
{
    Q_INIT_RESOURCE(vantor_images);
}

namespace VantorResources {

void init()
{
    static std::once_flag once;
    std::call_once(once, registerImages);
}

} // namespace VantorResources
