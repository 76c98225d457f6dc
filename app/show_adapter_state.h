// Reflects whether the adapter is open: the "Read\Write" button and the caption.
#pragma once

#include "app/main_view.h"

namespace spidemo {

void ShowAdapterState(MainView& view, bool isOpen);

}  // namespace spidemo
