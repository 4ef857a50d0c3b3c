// Returns a constant 0 and includes nothing, so it depends on no other unit.
int BaseValue() {
  return 0;
}
