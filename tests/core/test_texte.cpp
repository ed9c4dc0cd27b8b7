#include <gtest/gtest.h>

#include "core/Catalogue.h"
#include "core/Dictionnaire.h"
#include "core/Texte.h"

#include <cstring>
#include <string>
#include <utility>

namespace arbrelio {
namespace {

// Upper case: Windows-1252's answer for its own letters (so the files of such
// a source do not move), Unicode's simple case mapping for the others; a
// capital longer in UTF-8 than its letter stays lower case in place.
TEST(Texte, Majuscules) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {"dupont", "DUPONT"},
      {"éloïse", "ÉLOÏSE"},
      {"cœur", "CŒUR"},
      {"ÿ", "Ÿ"},
      {"šž", "ŠŽ"},
      {"çà ù", "ÇÀ Ù"},
      {"ß÷µƒ", "ß÷µƒ"},
      {"wałęsa", "WAŁĘSA"},
      {"petőfi", "PETŐFI"},
      {"nguyễn", "NGUYỄN"},
      {"παπαδόπουλος", "ΠΑΠΑΔΌΠΟΥΛΟΣ"},
      {"ς", "Σ"},
      {"иванов", "ИВАНОВ"},
      {"yıldız", "YILDIZ"},
      {"ſ", "S"},
      {"ɐa", "ɐA"},
      {"😀x", "😀X"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(Majuscules(c.texte), c.attendu) << c.texte;
    std::string sur_place = std::string(c.texte) + "|reste";
    char* fin = Majuscules_Sur_Place(sur_place.data(), sur_place.data() + std::strlen(c.texte));
    EXPECT_EQ(std::string_view(sur_place.data(), static_cast<std::size_t>(fin - sur_place.data())), c.attendu);
  }
  std::string sexe = "élan";
  EXPECT_EQ(Premiere_Majuscule_Sur_Place(sexe.data(), sexe.data() + sexe.size()) - sexe.data(), 2);
  EXPECT_EQ(sexe.substr(0, 2), "É");
}

// Case-blind equality by simple case folding on NFC text, Windows-1252's
// pairs unchanged; a letter folding to one of another length still matches.
TEST(Texte, EgalSansCasse) {
  struct Cas {
    const char* a;
    const char* b;
    bool egaux;
  };
  const Cas cas[] = {
      {"Févr", "FÉVR", true},   {"Fevr", "FÉVR", false}, {"Иванов Пётр", "ИВАНОВ ПЁТР", true},
      {"Σοφία", "ΣΟΦΊΑ", true}, {"ς", "σ", true},        {"ſ", "s", true},
      {"ẞ", "ß", true},         {"µ", "Μ", false},       {"Łucja", "łUCJA", true},
      {"ab", "abc", false},     {"Ⱥ", "ⱥ", true},        {"é", "e", false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(Egal_Sans_Casse(c.a, c.b), c.egaux) << c.a << " / " << c.b;
    EXPECT_EQ(Egal_Sans_Casse(c.b, c.a), c.egaux) << c.b << " / " << c.a;
  }
}

// Upper-cased in place eight ASCII bytes at a time: the same as character
// by character, at every place of a word, with the bytes around untouched.
TEST(Texte, MajusculesSurPlaceCommeCaractereParCaractere) {
  std::string tous;
  for (int o = 1; o < 128; ++o) tous += static_cast<char>(o);
  tous += "abcdefghijklmnopqrstuvwxyz{|}~`@[ aéz ÿq ł ő ı àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ ßµ ÀÞ ſx ɐ";
  const auto un_a_un = [](std::string_view t) {
    std::string r;
    for (std::size_t i = 0; i < t.size();) {
      char32_t p = 0;
      const std::size_t n = Lit_Caractere(t, i, p);
      const std::string m = En_Utf8(Majuscule(p));
      r += m.size() <= n ? m : std::string(t.substr(i, n));
      i += n;
    }
    return r;
  };
  for (std::size_t debut = 0; debut < 9; ++debut)
    for (std::size_t fin = debut; fin <= tous.size(); ++fin) {
      // Cuts inside a character are no text.
      if (fin < tous.size() && (static_cast<unsigned char>(tous[fin]) & 0xC0) == 0x80) continue;
      std::string t = tous;
      char* e = Majuscules_Sur_Place(t.data() + debut, t.data() + fin);
      const std::string attendu = un_a_un(std::string_view(tous).substr(debut, fin - debut));
      ASSERT_EQ(std::string_view(t.data() + debut, static_cast<std::size_t>(e - t.data()) - debut), attendu)
          << debut << ".." << fin;
      ASSERT_EQ(t.substr(fin), tous.substr(fin));
      ASSERT_EQ(t.substr(0, debut), tous.substr(0, debut));
    }
}

// Hashes of texts equal without regard to case are equal, whether their
// ASCII runs are folded eight bytes at a time or one by one: a letter of
// another length (é, ſ, Œ, ẞ) at every place shifts where the words fall.
TEST(Texte, HachageSansCasse) {
  EXPECT_EQ(Hache_Sans_Casse("Иванов", "Пётр"), Hache_Sans_Casse("ИВАНОВ", "пЁТР"));
  EXPECT_EQ(Hache_Sans_Casse("ſaint"), Hache_Sans_Casse("SAINT"));
  EXPECT_NE(Hache_Sans_Casse("AB", "C"), Hache_Sans_Casse("A", "BC"));
  EXPECT_NE(Hache_Sans_Casse("MARTIN-BERNARD"), Hache_Sans_Casse("MARTIN-BERNARE"));
  const std::string bas = "martin-bernard de faure {z}";
  const std::string haut = "MARTIN-BERNARD DE FAURE {Z}";
  const std::pair<const char*, const char*> lettres[] = {{"é", "É"}, {"ſ", "s"}, {"œ", "Œ"}, {"ж", "Ж"}, {"ß", "ẞ"}};
  for (const auto& [petite, grande] : lettres)
    for (std::size_t i = 0; i <= bas.size(); ++i) {
      const std::string a = bas.substr(0, i) + petite + bas.substr(i);
      const std::string b = haut.substr(0, i) + grande + haut.substr(i);
      EXPECT_EQ(Hache_Sans_Casse(a), Hache_Sans_Casse(b)) << a;
      EXPECT_EQ(Hache_Sans_Casse(a, a), Hache_Sans_Casse(b, b)) << a;
      EXPECT_NE(Hache_Sans_Casse(a), Hache_Sans_Casse(bas)) << a;
    }
  // Bytes past 'z' and before 'a' are no letters: '{' is not '[', '`' not '@'.
  EXPECT_NE(Hache_Sans_Casse("abcdefg{"), Hache_Sans_Casse("ABCDEFG["));
  EXPECT_NE(Hache_Sans_Casse("abcdefg`"), Hache_Sans_Casse("ABCDEFG@"));
}

// The conversions copy ASCII by whole words: a character past ASCII at
// every place of a word, and every Windows-1252 byte, go there and back.
TEST(Texte, ConversionsWindows1252ALaPlaceDeChaqueOctet) {
  std::string tous;
  for (int o = 1; o < 256; ++o)
    if (Cp1252_Vers_Unicode(static_cast<unsigned char>(o)) != 0xFFFD) tous += static_cast<char>(o);
  const auto un_a_un = [](std::string_view t) {
    std::string r;
    for (const char c : t) r += En_Utf8(Cp1252_Vers_Unicode(static_cast<unsigned char>(c)));
    return r;
  };
  for (const char haut : {'\xE9', '\x80', '\xFF'})
    for (std::size_t avant = 0; avant < 40; ++avant) {
      const std::string cp1252 = std::string(avant, 'a') + haut + std::string(39 - avant, 'z') + tous;
      const std::string utf8 = Cp1252_Vers_Utf8(cp1252);
      ASSERT_EQ(utf8, un_a_un(cp1252)) << avant;
      const Conversion retour = Utf8_Vers_Cp1252(utf8);
      ASSERT_EQ(retour.texte, cp1252) << avant;
      ASSERT_EQ(retour.sans_equivalent + retour.invalides, 0u);
    }
  const Conversion l = Utf8_Vers_Cp1252(std::string(20, 'x') + "Łódź\xFF");
  EXPECT_EQ(l.texte, std::string(20, 'x') +
                         "?\xF3"
                         "d?\xFF");
  EXPECT_EQ(l.sans_equivalent, 2u);
  EXPECT_EQ(l.invalides, 1u);
}

TEST(Texte, Normalisation) {
  const std::string nfd = "Franc\xCC\xA7ois E\xCC\x81mery";  // c + cedilla, E + acute
  EXPECT_FALSE(Nfc_Certain(nfd));
  EXPECT_EQ(En_Nfc(nfd), "François Émery");
  EXPECT_TRUE(Nfc_Certain("François Émery Łódź Иванов l’an"));
  EXPECT_EQ(En_Nfc("\u212B"), "\u00C5");  // the Ångström sign is A with a ring
  EXPECT_FALSE(Nfc_Certain("\u212B"));
  EXPECT_EQ(En_Nfc("a\xEF\xBB\xBF"
                   "b"),
            "ab");                                            // a byte-order mark in the middle
  EXPECT_EQ(En_Nfc("\xCC\x81\xCC\x81"), "\xCC\x81\xCC\x81");  // marks alone stay
  std::string tampon;
  const std::string_view deja = "Nguyễn";
  EXPECT_EQ(Nfc_Dans(tampon, deja).data(), deja.data());  // no copy when already NFC
}

// Widths count characters; a cut never separates a letter from its marks.
TEST(Texte, LargeursEnCaracteres) {
  EXPECT_EQ(Nb_Caracteres("Łódź😀"), 5u);
  EXPECT_EQ(Debut_En_Caracteres("Łódź😀x", 5), std::string("Łódź😀").size());
  const std::string e_marques = "ae\xCC\x81\xCC\x82z";  // a, e + two marks, z
  EXPECT_EQ(Debut_En_Caracteres(e_marques, 2), 1u);
  EXPECT_EQ(Debut_En_Caracteres(e_marques, 3), 1u);
  EXPECT_EQ(Debut_En_Caracteres(e_marques, 4), e_marques.size() - 1);
  std::string que_des_marques;
  for (int i = 0; i < 100; ++i) que_des_marques += "\xCC\x81";
  EXPECT_EQ(Debut_En_Caracteres(que_des_marques, 80), 160u);  // nothing to keep them with
}

TEST(Texte, LettresDesInitiales) {
  struct Cas {
    const char* texte;
    char lettre;
  };
  const Cas cas[] = {{"émery", 'E'}, {"Łukasz", 'L'}, {"Øster", 'O'}, {"Đặng", 'D'}, {"Œuvre", 'O'},
                     {"Æ", 'A'},     {"ƒ", 'F'},      {"Ÿ", 'Y'},     {"ß", 0},      {"Þ", 0},
                     {"Иванов", 0},  {"😀", 0},        {"ş", 'S'},     {"ı", 'I'}};
  for (const auto& c : cas) {
    char32_t p = 0;
    Lit_Caractere(c.texte, 0, p);
    EXPECT_EQ(Lettre_Latine(p), c.lettre) << c.texte;
  }
  EXPECT_EQ(Sans_Casse_Ni_Accents("Émery Œuvre"), "EMERY OEUVRE");
  EXPECT_EQ(Sans_Casse_Ni_Accents("Łódź Пётр Ἀθηνᾶ"), Sans_Casse_Ni_Accents("lodz ПЕТР αθηνα"));
}

TEST(Texte, NomDesCaracteres) {
  EXPECT_EQ(Nom_Caractere(0x141), "« Ł » (U+0141)");
  EXPECT_EQ(Nom_Caractere(0x1F600), "« 😀 » (U+1F600)");
  EXPECT_EQ(Nom_Caractere(0x202E), "U+202E");  // never shown: it would turn the line
  EXPECT_EQ(Nom_Caractere(0xFFFF), "U+FFFF");
  EXPECT_TRUE(Est_Controle_Bidi(0x2066));
  EXPECT_FALSE(Est_Controle_Bidi(0x200F));
}

// A line is UTF-8 when it is valid UTF-8 with a non-ASCII character, found
// past runs of ASCII looked at eight bytes at a time.
TEST(Texte, SembleUtf8) {
  const std::string ascii = "Nom;Prenom;Ville de naissance;";
  EXPECT_FALSE(Semble_Utf8(ascii));
  EXPECT_EQ(Debut_Ascii(ascii), ascii.size());
  for (std::size_t i = 0; i <= ascii.size(); ++i) {
    const std::string utf8 = ascii.substr(0, i) + "\xC3\xA9" + ascii.substr(i);
    const std::string cp1252 = ascii.substr(0, i) + "\xE9" + ascii.substr(i);
    const std::string coupe = ascii.substr(0, i) + "\xC3";  // a sequence cut at the end
    EXPECT_TRUE(Semble_Utf8(utf8)) << i;
    EXPECT_FALSE(Semble_Utf8(cp1252)) << i;
    EXPECT_FALSE(Semble_Utf8(coupe)) << i;
    EXPECT_EQ(Debut_Ascii(utf8), i);
    EXPECT_EQ(Utf8_Vers_Cp1252(utf8).texte, cp1252);
  }
  std::string tampon = "reste ";
  EXPECT_EQ(Ajoute_Utf8_En_Cp1252("Jos\xC3\xA9 \xE5\xBC\xA0", tampon), 1u);
  EXPECT_EQ(tampon, "reste Jos\xE9 ?");
}

TEST(Texte, AllerRetourUtf8) {
  std::string tout;
  for (int o = 1; o < 256; ++o)
    if (Cp1252_Vers_Unicode(static_cast<unsigned char>(o)) != 0xFFFD) tout += static_cast<char>(o);
  const Conversion c = Utf8_Vers_Cp1252(Cp1252_Vers_Utf8(tout));
  EXPECT_EQ(c.texte, tout);
  EXPECT_EQ(c.sans_equivalent, 0u);
}

TEST(Texte, CaractereSansEquivalentSignale) {
  const Conversion c = Utf8_Vers_Cp1252("Zoë 张 ☃");
  EXPECT_EQ(c.texte, "Zo\xEB ? ?");
  EXPECT_EQ(c.sans_equivalent, 2u);
}

TEST(Texte, Nombres) {
  struct Cas {
    const char* texte;
    bool numerique;
    double valeur;
  };
  const Cas cas[] = {{"12", true, 12},    {" 3 ", true, 3}, {"2.5", true, 2.5}, {"2,5", true, 2.5},
                     {"-1", true, -1},    {"", false, 0},   {"x", false, 0},    {"1e5", false, 0},
                     {"12/03", false, 0}, {".", false, 0},  {"1.2.3", false, 0}};
  for (const auto& c : cas) {
    EXPECT_EQ(Est_Numerique(c.texte), c.numerique) << c.texte;
    if (c.numerique) {
      EXPECT_DOUBLE_EQ(Valeur_Numerique(c.texte), c.valeur) << c.texte;
    }
  }
  EXPECT_TRUE(Est_Entier(" 0012 "));
  EXPECT_FALSE(Est_Entier("-1"));
  EXPECT_FALSE(Est_Entier("1 2"));
}

// Every label of the catalogue has a Windows-1252 form: the mapping file
// and the trace are written in that code.
TEST(Texte, CatalogueEnWindows1252) {
  EXPECT_EQ(Libelle_Champ(3), "Prénom");
  EXPECT_EQ(Libelle_Champ(32), "Departement décès");
  EXPECT_EQ(Libelle_Champ(14), "Département naissance");
  for (int c = 1; c <= Nb_Champs; ++c) {
    const auto l = Libelle_Champ(c);
    EXPECT_FALSE(l.empty());
    const Conversion cp = Utf8_Vers_Cp1252(l);
    EXPECT_EQ(cp.sans_equivalent, 0u) << l;
    EXPECT_EQ(Cp1252_Vers_Utf8(cp.texte), l);
  }
}

}  // namespace
}  // namespace arbrelio
