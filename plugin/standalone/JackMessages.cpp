#include "plugin/standalone/JackMessages.h"

#include <dlfcn.h>
#include <initializer_list>

namespace
{
void ignoreMessage (const char*) {}
} // namespace

void quietenJackClientMessages()
{
    // The framework loads the library at run time too; the loader hands both of us the same copy,
    // which stays loaded for the life of the app.
    void* jack = ::dlopen ("libjack.so.0", RTLD_LAZY);
    if (jack == nullptr)
        return;
    using SetHandler = void (*) (void (*) (const char*));
    for (const char* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto setHandler = reinterpret_cast<SetHandler> (::dlsym (jack, name)))
            setHandler (&ignoreMessage);
}
