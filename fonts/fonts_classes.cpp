#include "fonts/fonts_classes.h"

#include "framework/core/class_block.h"
#include "fonts/text_escapements.h"
#include "fonts/text_string.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using FontsClasses = PersistentClassList<
    GTextString,
    GTextEscapements>;

}  // namespace

void registerFontsClasses() {
    FontsClasses::registerAll();
}

void unregisterFontsClasses() {
    FontsClasses::unregisterAll();
}
