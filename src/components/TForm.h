#pragma once

#include <QWidget>
#include <initializer_list>
#include <utility>
#include <vector>

// A top-level form. Besides being a window it announces the moments a non-visual component may
// take over: just before its first show, a close request, and the start of its destruction
// (while all its controls still exist). It also carries what every form designed at a fixed
// font does: the designed font at the screen's dots per inch with controls scaled to match,
// controls aligned to the top, and button accelerators.
class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  // A designed length or rectangle in the screen's pixels: scaled as the controls were, then by
  // the toolkit's own ratio of screen pixels to the logical pixels it lays the controls out in.
  // The window's designed place and limits are screen pixels at 96 pixels per inch.
  int ToScreen(int designed) const;
  QRect ToScreen(const QRect& designed) const;
  // Called once the form description has been loaded: every component (TComponent) gets to
  // finish its set-up, as after streaming a form.
  void FormLoaded();

 signals:
  // Emitted once, before the window first becomes visible.
  void BeforeFirstShow(TForm* form);
  // A close request; a receiver may clear canClose.
  void CloseQuery(TForm* form, bool& canClose);
  // Emitted at the start of destruction; the form's controls still exist.
  void Destroying(TForm* form);

 protected:
  // Gives the form its designed font, designedPixels high at 96 pixels per inch, at the screen's
  // dots per inch; when the text then comes out higher or lower than designed, every control and
  // the form grow or shrink by as much.
  void UseDesignedFont(int designedPixels);
  // A designed length scaled as the controls were (unchanged at the designed text height).
  int Scaled(int designed) const;
  // Controls aligned to the top, in the order of the calls, each at its designed height (scaled);
  // the client control fills the rest. They follow every change of the form's size.
  void AlignTop(QWidget* control, int designedHeight);
  void AlignClient(QWidget* control);
  // Every button takes its Alt accelerator here, so that it clicks at once and respects a
  // switched-off panel; the controls given take the buttons' accelerators as plain letters too.
  void TakeAccelerators(std::initializer_list<QWidget*> plainLetterControls);

  void setVisible(bool visible) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  bool PressAccelerator(QChar letter);

  bool shown_ = false;
  double scale_ = 1.0;
  std::vector<std::pair<QWidget*, int>> alignedTop_;
  QWidget* client_ = nullptr;
};
