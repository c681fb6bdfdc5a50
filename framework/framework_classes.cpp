#include "framework/framework_classes.h"

#include "framework/class_block.h"
#include "framework/composite.h"

void registerFrameworkClasses() {
    registerClasses<MPersistentComposite>();
}

void unregisterFrameworkClasses() {
    unregisterClasses<MPersistentComposite>();
}
