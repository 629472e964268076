#pragma once
// Message boxes and file choices. Tests install dialogs that answer by script.

#include <QString>

#include <optional>

class Dialogs {
public:
    enum class Buttons { Ok, YesNo };
    enum class Icon { None, Warning };
    enum class Answer { Ok, Yes, No };

    // What an Open file dialog shows. Every file is offered when filter is empty;
    // a name that does not exist yet may be typed.
    struct FileChoice {
        QString title;
        QString startPath;     // a file or folder to start in; empty for the dialog's own choice
        QString filter;        // Qt's form: "Hex Files (*.hex);;Binary Files (*.bin)"
        QString defaultSuffix; // added to a typed name without one
    };

    virtual ~Dialogs() = default;
    // A modal message box; returns the button pressed.
    virtual Answer messageBox(const QString& text, Buttons buttons, Icon icon, const QString& title);
    // A modal Open file dialog; the chosen path, or nothing when the user cancels.
    virtual std::optional<QString> openFile(const FileChoice& choice);

    static Dialogs& current();
    // Installs dialogs for the whole process; nullptr restores the real ones.
    static void install(Dialogs* dialogs);
};
