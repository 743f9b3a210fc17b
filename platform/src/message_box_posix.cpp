#include "platform/message_box.h"

namespace platform {

// Desktop dialogs exist only on the users' system; elsewhere the exit status
// alone tells what happened.
void show_warning(std::string_view, std::string_view) {}

}  // namespace platform
