/*
 * Declares the nutrient block as one X-macro list and derives the Nutrient enum from it.
 * nutrients.cpp expands the same list to build the NutrientInfo table, and both expand it in
 * order, so an enumerator's value is its slot in that table. NutrientCount, the enum and the table
 * have to agree, and the static_assert in nutrients.cpp checks this at build time. Lookups go by
 * enum value, by 1-based block number or by column name, and keyNutrients gives a fixed subset.
 * NutrientValue lets a caller say how a row yields a value without this header knowing the row's
 * type.
 */
#pragma once
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace pelmo {

// The groups of the nutrient charts; each is one run of the block.
enum class NutrientGroup { Basic, Vitamins, Minerals, AminoAcids, FattyAcids, Other };

// The nutrient block: 155 Float columns in the one order that the food tables, the person goals
// and the totals share. Code walks these columns by position, so this list is the contract:
// every table layout, chart and importer derives from it. X(column name, group).
#define PELMO_NUTRIENT_BLOCK(X)                                                                              \
    X(Grams_g, Basic)                                                                                        \
    X(Protein_g, Basic)                                                                                      \
    X(Carbohydrates_g, Basic)                                                                                \
    X(Fat_Total_Lipids_g, Basic)                                                                             \
    X(Ash_g, Basic)                                                                                          \
    X(Calories_kcal, Basic)                                                                                  \
    X(Cholesterol_mg, Basic)                                                                                 \
    X(Fibre_Total_Diet_g, Basic)                                                                             \
    X(Fructose_g, Basic)                                                                                     \
    X(Galactose_g, Basic)                                                                                    \
    X(Glucose_g, Basic)                                                                                      \
    X(Lactose_g, Basic)                                                                                      \
    X(Maltose_g, Basic)                                                                                      \
    X(Mannitol_g, Basic)                                                                                     \
    X(Raffinose_g, Basic)                                                                                    \
    X(Stachyose_g, Basic)                                                                                    \
    X(Sugars_Total_g, Basic)                                                                                 \
    X(Theobromine_g, Basic)                                                                                  \
    X(Water_g, Basic)                                                                                        \
    X(Alpha_Carotene_mcg, Vitamins)                                                                          \
    X(Beta_Carotene_mcg, Vitamins)                                                                           \
    X(Beta_Cryptoxanthin_mcg, Vitamins)                                                                      \
    X(Betaine_mg, Vitamins)                                                                                  \
    X(Choline_mg, Vitamins)                                                                                  \
    X(Folate_Total_mcg, Vitamins)                                                                            \
    X(Folate_Dfe_mcg, Vitamins)                                                                              \
    X(Folate_Food_mcg, Vitamins)                                                                             \
    X(Folic_Acid_mcg, Vitamins)                                                                              \
    X(Lycopene_mcg, Vitamins)                                                                                \
    X(Lutein_Zeaxanthin_mcg, Vitamins)                                                                       \
    X(Niacin_mg, Vitamins)                                                                                   \
    X(Niacin_Total_Eq_ne, Vitamins)                                                                          \
    X(Pantothenic_Acid_mg, Vitamins)                                                                         \
    X(Retinol_mcg, Vitamins)                                                                                 \
    X(Riboflavin_mg, Vitamins)                                                                               \
    X(Thiamin_mg, Vitamins)                                                                                  \
    X(Toc_Beta_mg, Vitamins)                                                                                 \
    X(Toc_Delta_mg, Vitamins)                                                                                \
    X(Toc_Gam_mg, Vitamins)                                                                                  \
    X(Vit_A_iu, Vitamins)                                                                                    \
    X(Vit_A_rae_mcg, Vitamins)                                                                               \
    X(Vit_B6_mg, Vitamins)                                                                                   \
    X(Vit_B12_mcg, Vitamins)                                                                                 \
    X(Vit_C_mg, Vitamins)                                                                                    \
    X(Vit_D_mcg, Vitamins)                                                                                   \
    X(Vit_D_iu, Vitamins)                                                                                    \
    X(Vit_E_Alpha_Toc_mg, Vitamins)                                                                          \
    X(Vit_K_mcg, Vitamins)                                                                                   \
    X(Calcium_mg, Minerals)                                                                                  \
    X(Copper_mg, Minerals)                                                                                   \
    X(Fluoride_mcg, Minerals)                                                                                \
    X(Iron_mg, Minerals)                                                                                     \
    X(Magnesium_mg, Minerals)                                                                                \
    X(Manganese_mg, Minerals)                                                                                \
    X(Phosphorus_mg, Minerals)                                                                               \
    X(Potassium_mg, Minerals)                                                                                \
    X(Selenium_mcg, Minerals)                                                                                \
    X(Sodium_mg, Minerals)                                                                                   \
    X(Zinc_mg, Minerals)                                                                                     \
    X(Alanine_g, AminoAcids)                                                                                 \
    X(Arginine_g, AminoAcids)                                                                                \
    X(Aspartic_Acid_g, AminoAcids)                                                                           \
    X(Cystine_g, AminoAcids)                                                                                 \
    X(Glutamic_Acid_g, AminoAcids)                                                                           \
    X(Glycine_g, AminoAcids)                                                                                 \
    X(Histidine_g, AminoAcids)                                                                               \
    X(Hydroxyproline_g, AminoAcids)                                                                          \
    X(Isoleucine_g, AminoAcids)                                                                              \
    X(Leucine_g, AminoAcids)                                                                                 \
    X(Lysine_g, AminoAcids)                                                                                  \
    X(Methionine_g, AminoAcids)                                                                              \
    X(Phenylalanine_g, AminoAcids)                                                                           \
    X(Proline_g, AminoAcids)                                                                                 \
    X(Serine_g, AminoAcids)                                                                                  \
    X(Threonine_g, AminoAcids)                                                                               \
    X(Tryptophan_g, AminoAcids)                                                                              \
    X(Tyrosine_g, AminoAcids)                                                                                \
    X(Valine_g, AminoAcids)                                                                                  \
    X(FA_Mono_Total_g, FattyAcids)                                                                           \
    X(FA_Poly_Total_g, FattyAcids)                                                                           \
    X(FA_Sat_Total_g, FattyAcids)                                                                            \
    X(FA_Tran_Mon_Tot_g, FattyAcids)                                                                         \
    X(FA_Tran_Poly_Tot_g, FattyAcids)                                                                        \
    X(FA_Trans_Total_g, FattyAcids)                                                                          \
    X(F4D0_g, FattyAcids)                                                                                    \
    X(F6D0_g, FattyAcids)                                                                                    \
    X(F8D0_g, FattyAcids)                                                                                    \
    X(F10D0_g, FattyAcids)                                                                                   \
    X(F12D0_g, FattyAcids)                                                                                   \
    X(F12D1_g, FattyAcids)                                                                                   \
    X(F13D0_g, FattyAcids)                                                                                   \
    X(F14D0_g, FattyAcids)                                                                                   \
    X(F14D1_g, FattyAcids)                                                                                   \
    X(F15D0_g, FattyAcids)                                                                                   \
    X(F15D1_g, FattyAcids)                                                                                   \
    X(F16D0_g, FattyAcids)                                                                                   \
    X(F16D1_g, FattyAcids)                                                                                   \
    X(F16D1C_g, FattyAcids)                                                                                  \
    X(F16D1T_g, FattyAcids)                                                                                  \
    X(F17D0_g, FattyAcids)                                                                                   \
    X(F17D1_g, FattyAcids)                                                                                   \
    X(F18D0_g, FattyAcids)                                                                                   \
    X(F18D1_g, FattyAcids)                                                                                   \
    X(F18D1C_g, FattyAcids)                                                                                  \
    X(F18D1T_g, FattyAcids)                                                                                  \
    X(F18D2_g, FattyAcids)                                                                                   \
    X(F18D2i_g, FattyAcids)                                                                                  \
    X(F18D2CLA_g, FattyAcids)                                                                                \
    X(F18D2CN6_g, FattyAcids)                                                                                \
    X(F18D2T_g, FattyAcids)                                                                                  \
    X(F18D2TT_g, FattyAcids)                                                                                 \
    X(F18D3_g, FattyAcids)                                                                                   \
    X(F18D3CN3_g, FattyAcids)                                                                                \
    X(F18D3CN6_g, FattyAcids)                                                                                \
    X(F18D3i_g, FattyAcids)                                                                                  \
    X(F18D4_g, FattyAcids)                                                                                   \
    X(F20D0_g, FattyAcids)                                                                                   \
    X(F20D1_g, FattyAcids)                                                                                   \
    X(F20D2_g, FattyAcids)                                                                                   \
    X(F20D2CN6_g, FattyAcids)                                                                                \
    X(F20D3_g, FattyAcids)                                                                                   \
    X(F20D3N3_g, FattyAcids)                                                                                 \
    X(F20D3N6_g, FattyAcids)                                                                                 \
    X(F20D4_g, FattyAcids)                                                                                   \
    X(F20D4N6_g, FattyAcids)                                                                                 \
    X(F20D5_g, FattyAcids)                                                                                   \
    X(F21D5_g, FattyAcids)                                                                                   \
    X(F22D0_g, FattyAcids)                                                                                   \
    X(F22D1_g, FattyAcids)                                                                                   \
    X(F22D1C_g, FattyAcids)                                                                                  \
    X(F22D1T_g, FattyAcids)                                                                                  \
    X(F22D2_g, FattyAcids)                                                                                   \
    X(F22D3_g, FattyAcids)                                                                                   \
    X(F22D4_g, FattyAcids)                                                                                   \
    X(F22D5_g, FattyAcids)                                                                                   \
    X(F22D6_g, FattyAcids)                                                                                   \
    X(F24D0_g, FattyAcids)                                                                                   \
    X(F24D1_g, FattyAcids)                                                                                   \
    X(F24D1C_g, FattyAcids)                                                                                  \
    X(Alcohol_Ethyl_g, Other)                                                                                \
    X(Aspartame_mg, Other)                                                                                   \
    X(Atkins_Carbs, Other)                                                                                   \
    X(Caffeine_mg, Other)                                                                                    \
    X(Campesterol_mg, Other)                                                                                 \
    X(Energy_kj, Other)                                                                                      \
    X(Glycemic_Index, Other)                                                                                 \
    X(Glycemic_Load, Other)                                                                                  \
    X(Other_Sugars_g, Other)                                                                                 \
    X(Phytosterols_mg, Other)                                                                                \
    X(Pot_Renal_Acid_Load, Other)                                                                            \
    X(Stigmasterol_mg, Other)                                                                                \
    X(Sitosterol_Beta_mg, Other)                                                                             \
    X(Sorbitol_g, Other)                                                                                     \
    X(Starch_g, Other)                                                                                       \
    X(Sucrose_g, Other)

// A nutrient as its 0-based place in the block; its block number is that place + 1 (N1 to N155).
enum class Nutrient : int {
// Expands each entry to its bare name with a trailing comma and drops the group. The enumerators
// therefore take the implicit values 0, 1, 2 in list order: Grams_g is 0, Protein_g 1 and
// Sucrose_g 154. Inserting an entry anywhere but the end shifts the value of every nutrient after
// it.
#define PELMO_NUTRIENT_ENUM(name, group) name,
    // Expands the list in the same order as makeBlock in nutrients.cpp. That is what lets
    // nutrientInfo(Nutrient) index the table by the enum value without a search.
    PELMO_NUTRIENT_BLOCK(PELMO_NUTRIENT_ENUM)
#undef PELMO_NUTRIENT_ENUM
};

// Written out, not counted from the list, so adding or removing a nutrient means changing this
// number too; otherwise the static_assert in nutrients.cpp stops the build. It sizes every
// std::array here and in nutrients.cpp, and it is the highest valid number for nutrientInfo(int).
inline constexpr int NutrientCount = 155;

// One fixed entry per column of the block. The table of these entries is a constexpr
// namespace-scope array, so a reference from nutrientBlock or nutrientInfo stays valid for the
// whole run and may be kept.
struct NutrientInfo {
    // Equal to the entry's own slot in the table, so nutrientInfo(info.id) returns the same entry.
    Nutrient id;
    // Points at the string literal made by stringizing the list entry, so it has static lifetime
    // and spells the column exactly as the enumerator, for example Fat_Total_Lipids_g.
    // nutrientName and findNutrient read it as Latin-1.
    const char* name; // the column name
    // Copied from the second field of the list entry. Basic covers N1 to N19 and Other covers N140
    // to N155.
    NutrientGroup group;
    // Always the slot plus one, so the numbers run from 1 to NutrientCount without gaps. This is
    // the value nutrientInfo(int) takes, with Sucrose_g being 155.
    int number; // N1 to N155
};

// The whole block in order.
const std::array<NutrientInfo, NutrientCount>& nutrientBlock();
// Uses the enum value as the slot index. std::array::at throws std::out_of_range for a value cast
// from an int outside the enum's range, instead of reading past the table.
const NutrientInfo& nutrientInfo(Nutrient nutrient);
// Takes the 1-based block number and subtracts one to get the slot, so 2 gives slot 1, Protein_g.
// Number 0 becomes size_t(-1) after the subtraction and 156 becomes slot 155, and both make at
// throw std::out_of_range.
inline const NutrientInfo& nutrientInfo(int number) {
    return nutrientBlock().at(size_t(number - 1));
}
// Returns a new QString of the column name as spelled in the list, with its case kept, for example
// Vit_A_rae_mcg.
QString nutrientName(Nutrient nutrient);
// The nutrient whose column has this name, ignoring case; none for any other name.
std::optional<Nutrient> findNutrient(const QString& name);

// The 32 nutrients of the shorter reports, in block order: energy, the macros, fibre, sugars,
// cholesterol, the main vitamins and minerals, the fats, Atkins carbs and glycemic load.
const std::array<Nutrient, 32>& keyNutrients();

// A row's value of a nutrient; none for null.
using NutrientValue = std::function<std::optional<double>(Nutrient)>;

// Lower-cases the letters A to Z only, as food rows store their group and unit.
QString lowerCaseLetters(const QString& text);

} // namespace pelmo
