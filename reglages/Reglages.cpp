#include "reglages/Reglages.h"

#include <QDir>
#include <QSettings>
#include <limits>

namespace arbrelio {

namespace {

// Every stored setting: section/key and default.
struct Cle {
  const char16_t* chemin;
  const char16_t* defaut;
};
constexpr Cle Caracteres{u"Préférences/Caractères", u"1"};
constexpr Cle Nom_Majuscules{u"Préférences/Nom_Majuscules", u"O"};
constexpr Cle Ville_Majuscules{u"Préférences/Ville_Majuscules", u"O"};
constexpr const char16_t* Section_Dossier = u"Dossier";
constexpr const char16_t* Cle_Source = u"Source";
constexpr const char16_t* Cle_Gedcom = u"Gedcom";

QSettings Magasin() { return QSettings(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio")); }

QString Lit(const QString& chemin, const QString& defaut) { return Magasin().value(chemin, defaut).toString(); }
QString Lit(const Cle& cle) { return Lit(QString::fromUtf16(cle.chemin), QString::fromUtf16(cle.defaut)); }

void Ecrit(QSettings& s, const Cle& cle, const QString& valeur) { s.setValue(QString::fromUtf16(cle.chemin), valeur); }

QString Oui_Non(bool oui) { return oui ? QStringLiteral("O") : QStringLiteral("N"); }

}  // namespace

QString Lit_Parametre(const QString& section, const QString& cle) {
  QString v = Lit(section + QLatin1Char('/') + cle, QDir::toNativeSeparators(QDir::currentPath()));
  if (v.endsWith(QDir::separator()) && v.size() > 1) v.chop(1);
  return v;
}

std::int16_t Code_Caracteres_De(const QString& texte) {
  bool ok = false;
  const int n = texte.trimmed().toInt(&ok);
  if (!ok || n < std::numeric_limits<std::int16_t>::min() || n > std::numeric_limits<std::int16_t>::max()) return 0;
  return static_cast<std::int16_t>(n);
}

Preferences Lit_Preferences() {
  return {Code_Caracteres_De(Lit(Caracteres)), Lit(Nom_Majuscules), Lit(Ville_Majuscules)};
}

void Ecrit_Preferences(std::optional<std::int16_t> code, bool nom_majuscules, bool ville_majuscules) {
  QSettings s = Magasin();
  if (code) Ecrit(s, Caracteres, QString::number(*code));
  Ecrit(s, Nom_Majuscules, Oui_Non(nom_majuscules));
  Ecrit(s, Ville_Majuscules, Oui_Non(ville_majuscules));
  s.sync();
}

Dossiers Lit_Dossiers() {
  const QString section = QString::fromUtf16(Section_Dossier);
  return {Lit_Parametre(section, QString::fromUtf16(Cle_Source)),
          Lit_Parametre(section, QString::fromUtf16(Cle_Gedcom))};
}

void Ecrit_Dossiers(const Dossiers& dossiers) {
  QSettings s = Magasin();
  const QString section = QString::fromUtf16(Section_Dossier) + QLatin1Char('/');
  s.setValue(section + QString::fromUtf16(Cle_Source), dossiers.source);
  s.setValue(section + QString::fromUtf16(Cle_Gedcom), dossiers.gedcom);
  s.sync();
}

bool Oui_Au_Demarrage(const QString& stocke) { return stocke.compare(QStringLiteral("O"), Qt::CaseInsensitive) == 0; }
bool Case_Cochee(const QString& stocke) { return stocke == QStringLiteral("O"); }

void Lit_Reglages(Etat& etat) {
  const Preferences p = Lit_Preferences();
  etat.Code_Caracteres = p.code_caracteres;
  etat.Nom_Majuscules = Oui_Au_Demarrage(p.nom_majuscules);
  etat.Ville_Majuscules = Oui_Au_Demarrage(p.ville_majuscules);
  const Dossiers d = Lit_Dossiers();
  etat.Dossier_Source = d.source.toStdString();
  etat.Dossier_Gedcom = d.gedcom.toStdString();
}

}  // namespace arbrelio
