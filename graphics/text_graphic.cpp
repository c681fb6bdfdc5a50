/*
 * Lets a stage handle a text graphic by its concrete type.
 */
#include "graphics/text_graphic.h"

#include "framework/settings/peripheral_handlers.h"

// `stage` must not be null; its answer is returned unchanged.
WORD GTextGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleTextGraphic(this);
}
