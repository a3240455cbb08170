#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "sounds/ImportPlan.h"
#include "ui/sheets/TextSheet.h"

class QCheckBox;
class QPushButton;

namespace bellwick {

class SoundLibrary;

// "Replace “beep.wav”?": asked when a file chosen for import has the name of a custom sound.
// "Replace" puts the new file in its place (the triggers that use the sound keep it and play
// the new one); "Keep Both", the default, adds the new one beside it as "beep 2.wav". With more
// clashes to come, "Apply to all" answers them too. "Cancel" and Esc import nothing.
class ReplaceSheet final : public TextSheet {
    Q_OBJECT

  public:
    ReplaceSheet(const ImportPlan::Entry& clash, std::size_t questionsLeft, QWidget* parent);

    QPushButton& replaceButton() { return *replace_; }
    QPushButton& keepBothButton() { return *keepBoth_; }
    QPushButton& cancelButton() { return *cancel_; }
    // None when there is only this one clash to answer.
    QCheckBox* applyToAll() const { return applyToAll_; }
    NameTaken choice() const { return choice_; }

    // Asks about each file of `files` whose name is taken, one sheet after another on
    // `parent`'s window, and then hands the answered plan to `then`: at once when nothing
    // clashes, otherwise from the event loop after the last sheet. Nothing runs when the user
    // cancels or `parent` goes.
    static void askAbout(SoundLibrary& library, QWidget* parent,
                         const std::vector<std::filesystem::path>& files,
                         std::function<void(const ImportPlan& plan)> then);

  private:
    static void askNext(const std::shared_ptr<ImportPlan>& plan, QWidget* parent,
                        std::function<void(const ImportPlan& plan)> then);

    QPushButton* cancel_;
    QPushButton* replace_;
    QPushButton* keepBoth_;
    QCheckBox* applyToAll_ = nullptr;
    NameTaken choice_ = NameTaken::keepBoth;
};

}  // namespace bellwick
