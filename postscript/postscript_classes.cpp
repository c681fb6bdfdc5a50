#include "postscript/postscript_classes.h"

#include "framework/core/class_block.h"
#include "postscript/postscript.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using PostScriptClasses = PersistentClassList<GPostScript>;

}  // namespace

void registerPostScriptClasses() {
    PostScriptClasses::registerAll();
}

void unregisterPostScriptClasses() {
    PostScriptClasses::unregisterAll();
}
