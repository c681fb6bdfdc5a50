// The classes every font test may restore, in the factory for the whole
// program.
#include "fonts/fonts_classes.h"
#include "framework/core/framework_classes.h"
#include "tests/support/class_registration.h"

namespace {

const auto* const gRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerFontsClasses, unregisterFontsClasses},
});

}  // namespace
