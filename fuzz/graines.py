#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into tests/data/fuzz/<target>/.

Run again after changing a target's input layout. The files named
trouve_* reproduce what fuzzing found; they stay in the corpus, which the
fuzz build runs as regression tests.
"""
import pathlib
import re

RACINE = pathlib.Path(__file__).resolve().parent.parent
CORPUS = RACINE / "tests" / "data" / "fuzz"


def cp(texte):
    return texte.encode("cp1252")


def ecrit(cible, nom, octets):
    d = CORPUS / cible
    d.mkdir(parents=True, exist_ok=True)
    (d / nom).write_bytes(octets)


# ---- fuzz_lecture: options byte, then the source -------------------------
TAB, PV = 0, 1
MAJ = 2 | 4
source_tab = "No\tNom\tPrénom\tSexe\tVille\tPère\tMère\r\n1\tDupont\tPierre\tM\tNantes\t2\t3\r\n2\tdupont\tLouis\tm\tRezé\t0\t0\r\n"
ecrit("fuzz_lecture", "tabulations_crlf", bytes([TAB | MAJ]) + cp(source_tab))
ecrit("fuzz_lecture", "cr_seuls", bytes([TAB]) + cp(source_tab.replace("\r\n", "\r")))
ecrit("fuzz_lecture", "lf_seuls_sans_fin", bytes([TAB | MAJ]) + cp(source_tab.replace("\r\n", "\n").rstrip("\n")))
ecrit("fuzz_lecture", "fins_melangees", bytes([TAB]) + b"A\tB\rC\tD\nE\tF\r\n\r\nG\tH\n\r")
ecrit("fuzz_lecture", "utf8_bom", bytes([PV | MAJ]) + "\ufeffNo;Nom;Prénom\r\n1;Œuvre;Zoë\r\n2;ﬁn;€\r\n".encode("utf-8"))
ecrit("fuzz_lecture", "utf8_sans_bom_hors_cp1252", bytes([PV]) + "No;Nom;Prénom\n1;Ωmega;Ĳ\n".encode("utf-8"))
ecrit("fuzz_lecture", "guillemets_virgules", bytes([PV | MAJ]) +
      cp('No;Nom;Prénom;Sexe;Ville\r\n1;"Dupont, dit ""le grand""";  Pierre;"M";"Saint-Malo, 35"\r\n"";;;;\r\n'))
ecrit("fuzz_lecture", "champs_nombreux", bytes([TAB]) +
      ("\t".join(f"T{k}" for k in range(1, 31)) + "\n" + "\t".join(f"v{k}" for k in range(1, 31)) + "\n1\tA\n").encode())
# Quotes, commas and blanks at each place of the 16- and 8-byte blocks a line
# is looked at by, in the mapped fields and past them.
ecrit("fuzz_lecture", "speciaux_aux_blocs", bytes([TAB | MAJ]) + b"T\n" + b"".join(
    "\t".join(("a" * ((k * 5 + n) % 13)) + ',"  '[(k + n) % 4] + "b" * (n % 3) for k in range(1, 15)).encode() + b"\n"
    for n in range(24)))
ecrit("fuzz_lecture", "blancs_en_tete", bytes([PV]) + b"No;Nom\r\n   1;   \r\n ; ;  ;\r\n")
ecrit("fuzz_lecture", "vide", bytes([TAB]))
ecrit("fuzz_lecture", "titre_seul", bytes([TAB]) + b"No\tNom")
ecrit("fuzz_lecture", "octets_nuls", bytes([PV]) + b"No;Nom\r\n1;A\x00B\r\n\x00;\x1a\r\n")
# Bits 3, 6 and 7: the fuzzed lines straddle the reader's first 1 MiB block.
ecrit("fuzz_lecture", "crlf_a_la_limite", bytes([TAB | 0xC8, 15]) + b"\r\n1\tA\tB\r\n2\tC\tD\r\n")
ecrit("fuzz_lecture", "cr_a_la_limite", bytes([TAB | 0xC8, 14]) + b"\r1\tA\tB\r2\tC\tD\r")
ecrit("fuzz_lecture", "utf8_a_la_limite", bytes([PV | 0xC8, 13]) + "\r\n1;Élise;Zoë\r\n".encode("utf-8"))

# ---- fuzz_dates: the dates of the normaliser's test table -------------------
texte = (RACINE / "tests" / "core" / "test_dates.cpp").read_text(encoding="utf-8")
for n, date in enumerate(dict.fromkeys(re.findall(r'\.entree = "((?:[^"\\]|\\.)*)"', texte))):
    date = date.encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")
    ecrit("fuzz_dates", f"table_{n:02d}", cp(date))
for n, date in enumerate(["12 vendémiaire an XII", "1er janvier 1900", "Bet 1850 and 1860", "entre 1850 et 1860",
                          "AVANT 1700", "après 12/03/1850", "1850-03-12", "12/03/-50", "0/0/0", "99999999"]):
    ecrit("fuzz_dates", f"divers_{n:02d}", cp(date))

# ---- fuzz_liens: options byte, mapping file, [source, [commands]] -----------
catalogue = (RACINE / "core" / "Catalogue.cpp").read_text(encoding="utf-8")
libelles = re.findall(r'"((?:[^"\\]|\\.)*)"_t', catalogue)
libelles = [l for l in libelles if l][:65]
assert len(libelles) == 65, len(libelles)
ligne_libelles = ";".join(libelles)
rangs = ["0"] * 65
for champ, rang in {1: 1, 2: 2, 3: 3, 5: 4, 10: 5, 46: 6, 51: 7}.items():
    rangs[champ - 1] = str(rang)
SOURCE = "\n#SOURCE#\n"
COMMANDES = "\n#COMMANDES#\n"
source_pv = "No_Individu;Nom;Prénom;Sexe;Date naissance;No_Père;No_Mère;Profession\r\n1;Dupont;Pierre;M;1880;2;3;forgeron\r\n"


def liens(libs, rgs, fin="\r\n"):
    return ";".join(libs) + "\r\n" + ";".join(rgs) + fin


ecrit("fuzz_liens", "valide", bytes([1]) + cp(liens(libelles, rangs)))
ecrit("fuzz_liens", "64_libelles", bytes([1]) + cp(liens(libelles[:64], rangs)))
ecrit("fuzz_liens", "66_libelles", bytes([1]) + cp(liens(libelles + ["En trop"], rangs + ["0"])))
ecrit("fuzz_liens", "64_rangs", bytes([1]) + cp(liens(libelles, rangs[:64])))
ecrit("fuzz_liens", "66_rangs", bytes([1]) + cp(liens(libelles, rangs + ["9"])))
ecrit("fuzz_liens", "une_ligne", bytes([1]) + cp(ligne_libelles))
ecrit("fuzz_liens", "rang_lettres", bytes([1]) + cp(liens(libelles, ["x"] + rangs[1:])))
ecrit("fuzz_liens", "rang_negatif", bytes([1]) + cp(liens(libelles, ["-3"] + rangs[1:])))
ecrit("fuzz_liens", "rang_enorme", bytes([1]) + cp(liens(libelles, ["9999999999"] + rangs[1:])))
ecrit("fuzz_liens", "rang_blanc", bytes([1]) + cp(liens(libelles, [" 1"] + rangs[1:])))
ecrit("fuzz_liens", "rang_00", bytes([1]) + cp(liens(libelles, ["00"] + rangs[1:])))
ecrit("fuzz_liens", "cr_seuls", bytes([1]) + cp(liens(libelles, rangs).replace("\r\n", "\r")))
ecrit("fuzz_liens", "avec_source", bytes([1]) + cp(liens(libelles, rangs) + SOURCE + source_pv))
ecrit("fuzz_liens", "rang_hors_source", bytes([1]) + cp(liens(libelles, ["12"] + rangs[1:]) + SOURCE + source_pv))
ecrit("fuzz_liens", "source_tabulee_annoncee_pv", bytes([0]) + cp(liens(libelles, rangs) + SOURCE + source_pv))
ecrit("fuzz_liens", "source_courte", bytes([1]) + cp(liens(libelles, rangs) + SOURCE + "No;Nom\r\n"))
ecrit("fuzz_liens", "deuxieme_ligne_longue", bytes([1]) + cp(liens(libelles, rangs) + SOURCE + "No;Nom\r\n1;A;B;C\r\n"))
# Commands: 0x00|r press a source row, 0x40|f drop on field 2f+1, 0x60|r double click,
# 0x20|f press an assigned field, 0x80|r remove a row, 0xA0|f current field, 0xC0 sync, 0xE0 clear.
commandes = bytes([0xC0, 0x00, 0x43, 0x27, 0x45, 0x61, 0xA4, 0x62, 0x81, 0xE0, 0xC0])
ecrit("fuzz_liens", "commandes", bytes([1]) + cp(liens(libelles, rangs) + SOURCE + source_pv + COMMANDES) + commandes)
# Found: a press on a source row, then Synchroniser taking that column, then
# a drop gave the column to a second field.
zeros = liens(libelles, ["0"] * 65)
ecrit("fuzz_liens", "trouve_capture_puis_synchroniser",
      bytes([1]) + cp(zeros + SOURCE + "Nom;Ville\r\na;b\r\n" + COMMANDES) + bytes([0x00, 0xC0, 0x43]))
# Found: a mapping file edited by hand may give one column to two fields;
# it is restored as it stands.
ecrit("fuzz_liens", "trouve_rang_repete", bytes([1]) + cp(liens(libelles, ["2", "2"] + rangs[2:]) + SOURCE + source_pv))
ecrit("fuzz_liens", "commandes_sans_liens", bytes([1]) + cp(SOURCE + source_pv + COMMANDES) + commandes)

# ---- fuzz_import: options byte, eight answers, then the source --------------
COLONNES = ["No_Individu", "Nom", "Prénom", "Sexe", "Date naissance", "Ville naissance", "Note Individu",
            "Date décès", "No_Père", "No_Mère", "Nom Père", "Prénom Père", "Nom Mère", "Prénom Mère",
            "Date union", "Ville union", "Source naissance", "Département naissance", "Autres prénoms",
            "No Sosa", "Profession", "Date baptême", "Note union", "Date divorce", "Pays décès",
            "Lieu-dit sépulture"]


def source_import(lignes, sep="\t"):
    return cp("\r\n".join(sep.join(l) for l in [COLONNES] + lignes) + "\r\n")


def ligne(**v):
    cles = ["no", "nom", "prenom", "sexe", "naissance", "ville", "note", "deces", "pere", "mere", "nom_pere",
            "prenom_pere", "nom_mere", "prenom_mere", "union", "ville_union", "source", "dept", "autres", "sosa",
            "profession", "bapteme", "note_union", "divorce", "pays_deces", "lieu_dit"]
    return [v.get(c, "") for c in cles]


famille = [
    ligne(no="1", nom="Dupont", prenom="Pierre", sexe="M", naissance="12/03/1880", ville="Nantes",
          note="Forgeron; il signait « P. D. » @ l'église", deces="~1950", pere="2", mere="3",
          union="12 février 1878", ville_union="Nantes", source="Registre n°12", dept="Loire-Atlantique",
          autres="Jean Marie", sosa="1", profession="laboureur", bapteme="13/03/1880", note_union="@I1@"),
    ligne(no="2", nom="Dupont", prenom="Louis", sexe="M", naissance="ABT 1850", deces="1920"),
    ligne(no="3", nom="Martin", prenom="Marie", sexe="F", naissance="1855", divorce="1890", pays_deces="France"),
    ligne(no="4", nom="dupont", prenom="Anne", sexe="f", naissance="vers 1882", pere="2", mere="3",
          lieu_dit="Le Bourg"),
]
ecrit("fuzz_import", "famille_txt", bytes([0, 0, 0, 0, 0, 0, 0, 0, 0]) + source_import(famille))
ecrit("fuzz_import", "famille_csv_ansel", bytes([1 | (1 << 1) | 8 | 16] + [0] * 8) + source_import(famille, ";"))
# Parents by name only, with two candidates of each: the answers choose.
par_nom = [
    ligne(no="1", nom="Durand", prenom="Paul", sexe="M", naissance="1900", nom_pere="Durand",
          prenom_pere="Jean", nom_mere="Petit", prenom_mere="Rose"),
    ligne(no="2", nom="Durand", prenom="Jean", sexe="M", naissance="1870"),
    ligne(no="3", nom="Durand", prenom="Jean", sexe="M", naissance="1872"),
    ligne(no="4", nom="Petit", prenom="Rose", sexe="F", naissance="1875"),
    ligne(no="5", nom="Petit", prenom="Rose", sexe="F", naissance="1876"),
    ligne(no="6", nom="Durand", prenom="Luc", sexe="M", nom_pere="Durand", prenom_pere="Jean"),
]
ecrit("fuzz_import", "choix_reponses", bytes([8, 2, 11, 14, 1, 12, 2, 15, 0]) + source_import(par_nom))
ecrit("fuzz_import", "choix_annule", bytes([0, 10, 0, 0, 0, 0, 0, 0, 0]) + source_import(par_nom))
ecrit("fuzz_import", "parents_absents", bytes([6] + [0] * 8) + source_import([
    ligne(no="1", nom="", prenom="", nom_pere="Inconnu", nom_mere="", prenom_mere="Jeanne", pere="", mere=""),
    ligne(no="2", nom="X", prenom="Y", pere="7", mere="8"),
    ligne(no="", nom="Sans", prenom="Numéro"),
]))
enfants = [ligne(no="1", nom="Pere", prenom="P", sexe="M"), ligne(no="2", nom="Mere", prenom="M", sexe="F")]
enfants += [ligne(no=str(k), nom="Enfant", prenom=f"E{k}", pere="1", mere="2") for k in range(3, 25)]
ecrit("fuzz_import", "vingt_et_un_enfants", bytes([0] * 9) + source_import(enfants))
# Found: a source value that reads as a GEDCOM pointer ("@I99@") is written
# as it stands.
ecrit("fuzz_import", "trouve_valeur_arobase", bytes([0] * 9) + source_import([
    ligne(no="1", nom="@I99@", prenom="@", sexe="M", note="@I99@", profession="@F1@", note_union="@@"),
]))
ecrit("fuzz_import", "titres_seuls", bytes([0] * 9) + source_import([]))
ecrit("fuzz_import", "utf8_bom", bytes([1 | (1 << 1)] + [0] * 8) + b"\xef\xbb\xbf" +
      ("\r\n".join(";".join(l) for l in [COLONNES] + famille) + "\r\n").encode("utf-8"))
ecrit("fuzz_import", "cr_seuls", bytes([0] * 9) + source_import(famille).replace(b"\r\n", b"\r"))
ecrit("fuzz_import", "cycle_parents", bytes([0] * 9) + source_import([
    ligne(no="1", nom="A", prenom="a", sexe="M", pere="2", mere="1"),
    ligne(no="2", nom="B", prenom="b", sexe="M", pere="1", mere="2"),
    ligne(no="1", nom="C", prenom="c", sexe="F", pere="1"),
]))

# ---- fuzz_classeurs: options byte, then a workbook or its parts ---------------
ODS, PARTIES, COMPRIME, UNE_LIGNE = 1, 2, 4, 8
for nom, options in [("famille.xlsx", 0), ("naissances.xlsx", 0), ("vide.xlsx", 0), ("tronque.xlsx", 0),
                     ("famille.xls", 0), ("famille.ods", ODS), ("naissances.ods", ODS | UNE_LIGNE),
                     ("texte.ods", ODS), ("protege.ods", ODS)]:
    ecrit("fuzz_classeurs", "lu_" + nom.replace(".", "_"),
          bytes([options]) + (RACINE / "tests" / "data" / "classeurs" / nom).read_bytes())
XLSX = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
feuille = (f'<worksheet {XLSX}><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Nom</t></is></c>'
           '<c r="B1" t="s"><v>0</v></c><c r="D1" t="inlineStr"><is><t>D</t></is></c></row>'
           '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="1"><v>-3618</v></c><c r="C2" s="2"><v>0.5</v></c>'
           '<c r="D2" s="3"><v>1234.5</v></c><c r="E2" s="4"><v>1234</v></c><c r="F2" s="5"><v>0.125</v></c>'
           '<c r="G2" t="str"><f>A1</f><v>calcul</v></c><c r="H2" t="b"><v>1</v></c></row>'
           '<row r="4"><c r="A4" t="inlineStr"><is><t>  "Martin", dit\nle Grand; ici</t></is></c>'
           '<c r="C4" s="6"><v>-2.5</v></c><c r="Z4" s="7"><v>1E+20</v></c></row></sheetData></worksheet>')
styles = (f'<styleSheet {XLSX}><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>'
          '<numFmt numFmtId="165" formatCode="[h]:mm:ss"/><numFmt numFmtId="166" formatCode="#,##0.00\\ &quot;€&quot;"/>'
          '<numFmt numFmtId="167" formatCode="00000"/><numFmt numFmtId="168" formatCode="0;(0);&quot;zéro&quot;"/>'
          '</numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/>'
          '<xf numFmtId="167"/><xf numFmtId="10"/><xf numFmtId="168"/><xf numFmtId="11"/></cellXfs></styleSheet>')
chaines = (f'<sst {XLSX}><si><t>Zoé</t></si><si><r><t>Cœ</t></r><r><t>ur</t></r><rPh><t>x</t></rPh></si>'
           '<si><t>a_x000D_b</t></si></sst>')
parties_xlsx = "\n--\n".join([feuille, styles, chaines]).encode("utf-8")
ecrit("fuzz_classeurs", "parties_xlsx", bytes([PARTIES]) + parties_xlsx)
ecrit("fuzz_classeurs", "parties_xlsx_comprimees", bytes([PARTIES | COMPRIME]) + parties_xlsx)
contenu = ('<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
           '<table:table table:name="A"><table:table-row><table:table-cell><text:p>Nom</text:p></table:table-cell>'
           '<table:table-cell table:number-columns-repeated="2"><text:p>T</text:p></table:table-cell></table:table-row>'
           '<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string">'
           '<text:p>Jean<text:s text:c="2"/>Marie<text:tab/>x</text:p><text:p>suite <text:span>en</text:span>'
           '<text:line-break/>gras</text:p><office:annotation><text:p>note</text:p></office:annotation>'
           '</table:table-cell><table:table-cell/><table:table-cell office:value-type="date" '
           'office:date-value="1912-02-29T10:00:00"><text:p>jeudi</text:p></table:table-cell></table:table-row>'
           '<table:table-row table:number-rows-repeated="1048000"><table:table-cell '
           'table:number-columns-repeated="1024"/></table:table-row></table:table><table:table table:name="B">'
           '<table:table-row><table:table-cell><text:p>seconde</text:p></table:table-cell></table:table-row>'
           '</table:table></office:spreadsheet></office:body></office:document-content>')
ecrit("fuzz_classeurs", "parties_ods", bytes([ODS | PARTIES]) + contenu.encode("utf-8"))
ecrit("fuzz_classeurs", "parties_ods_comprimees", bytes([ODS | PARTIES | COMPRIME | UNE_LIGNE]) + contenu.encode("utf-8"))
ecrit("fuzz_classeurs", "parties_doctype", bytes([PARTIES]) +
      f'<!DOCTYPE w [<!ENTITY a "aaaa">]><worksheet {XLSX}><sheetData><row><c t="inlineStr"><is><t>&a;</t></is>'
      '</c></row></sheetData></worksheet>'.encode("utf-8"))
# Workbooks that would expand into far more text than they hold, each shape.
DEMESURE = 16
for forme in range(4):
    for ods in (0, ODS):
        ecrit("fuzz_classeurs", f"demesure_{'ods' if ods else 'xlsx'}_{forme}",
              bytes([ods | PARTIES | COMPRIME | DEMESURE | (forme << 5)]) + "Durand\n--\nMartin".encode("utf-8"))
# Workbooks saved by LibreOffice: dates before 1582, a hidden sheet, a merged cell.
for nom, options in [("libreoffice.xlsx", 0), ("libreoffice.ods", ODS)]:
    ecrit("fuzz_classeurs", "lu_" + nom.replace(".", "_"),
          bytes([options]) + (RACINE / "tests" / "data" / "classeurs" / nom).read_bytes())
