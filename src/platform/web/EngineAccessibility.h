#pragma once

namespace quillstow::platform::web {

// Call before the QApplication exists. What the web engine shows reaches screen readers:
// a page's content and its title, once a reader asks for them (the engine builds nothing
// for them otherwise). The windows the engine draws pages in before they go on the screen
// are left out of the windows screen readers list.
void prepareEngineAccessibility();

} // namespace quillstow::platform::web
