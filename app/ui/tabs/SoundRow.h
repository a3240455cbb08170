#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QToolButton;

namespace bellwick {

// One line of the Sounds tab: the name, the file type, "Built-in" for the application's own
// sounds, and the icon buttons Preview, Rename (custom sounds only) and Delete (Remove for a
// built-in), each named with the sound. The list keeps a few of these and binds them to
// whatever rows are on screen.
class SoundRow final : public QWidget {
    Q_OBJECT

  public:
    struct Actions {
        std::function<void()> onPlay;
        std::function<void()> onRename;  // none for built-ins
        std::function<void()> onDelete;
    };

    explicit SoundRow(QWidget* parent = nullptr);

    void bind(const QString& sound, const QString& extension, bool isBuiltIn, Actions actions);
    // While its preview plays, the preview button stops it.
    void setPlaying(bool playing);
    // The current row's buttons are Tab stops after the list; the others are not.
    void setCurrent(bool current);
    std::vector<QToolButton*> buttons() const;
    // The list row it shows now, or -1 while unused.
    int boundRow() const { return row_; }
    void setBoundRow(int row) { row_ = row; }

    const QString& name() const { return name_; }
    bool isBuiltIn() const { return isBuiltIn_; }
    QToolButton& previewButton() { return *play_; }
    QToolButton& renameButton() { return *rename_; }
    QToolButton& deleteButton() { return *delete_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();

    QString name_;
    bool isBuiltIn_ = false;
    bool playing_ = false;
    int row_ = -1;
    Actions actions_;
    QLabel* nameLabel_;
    QLabel* extension_;
    QLabel* builtIn_;
    QToolButton* play_;
    QToolButton* rename_;
    QToolButton* delete_;
};

}  // namespace bellwick
