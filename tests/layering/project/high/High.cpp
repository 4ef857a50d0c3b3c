// Yields a constant 0; with no include it uses no other unit.
int HighValue() {
  return 0;
}
