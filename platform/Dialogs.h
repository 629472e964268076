#pragma once
// Message boxes and file choices. Tests install dialogs that answer by script.

#include <QString>

class Dialogs {
public:
    enum class Buttons { Ok, YesNo };
    enum class Icon { None, Warning };
    enum class Answer { Ok, Yes, No };

    virtual ~Dialogs() = default;
    // A modal message box; returns the button pressed.
    virtual Answer messageBox(const QString& text, Buttons buttons, Icon icon, const QString& title);

    static Dialogs& current();
    // Installs dialogs for the whole process; nullptr restores the real ones.
    static void install(Dialogs* dialogs);
};
