#pragma once

// Marks a text of the templates, the menu or the string table for Qt's
// translation tools, which gather it under `context`; whatever shows the
// text translates it in that context (TemplateText). The mark leaves the
// text itself as it is, and the data free of Qt.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif
