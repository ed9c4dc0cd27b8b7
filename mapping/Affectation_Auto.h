#pragma once

// The mapping without its dialog, for the converter: the one stored beside
// the source, or the columns whose title is exactly a field's name.

namespace arbrelio {

struct Etat;
class Plateforme;

// Applies the mapping (Affectation_Appliquee raised), or shows a French
// error message saying why it cannot and what to do, and leaves the flag
// down and the mapping file as it was. A stored mapping is applied without
// rewriting its file (a read-only one is enough); a synchronised one is
// written, unless it assigns no column at all.
void Affectation_Sans_Dialogue(Etat& etat, Plateforme& plateforme, bool synchroniser);

}  // namespace arbrelio
