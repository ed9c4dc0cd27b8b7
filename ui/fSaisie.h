#pragma once

// The input box of a parent question: a prompt of several lines with tabs,
// in a scroll area when it is taller than the screen allows, a field with
// the default answer, and the tick that answers 0 to the rest of the import.
// An import may ask a hundred thousand questions: the box is built once and
// given each question (Pose), so that showing one costs the window a
// millisecond, not a new window.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace arbrelio {

class fSaisie : public QDialog {
 public:
  // `abandon` asks whether an empty answer (Annuler, Escape, the close box,
  // OK on an empty field) really abandons the import; on no, the question
  // stays.
  fSaisie(std::function<bool()> abandon, QWidget* parent);

  // The next question, laid out and centred, the field focused and its
  // default selected.
  void Pose(const QString& invite, const QString& titre, const QString& defaut, bool coche);

  QString texte() const;
  // Ticked: this question takes the answer typed, the rest of the import 0.
  bool zero_pour_la_suite() const;

  void accept() override;
  void reject() override;

 private:
  void Confirme_Abandon();

  QLabel* lInvite_;
  QScrollArea* zone_;
  QLineEdit* tSaisie_;
  QCheckBox* ckZero_;
  std::function<bool()> abandon_;
};

}  // namespace arbrelio
