// Keeps vozurcore non-empty until its first module lands.
namespace vozur_core_anchor { int anchor = 0; }
