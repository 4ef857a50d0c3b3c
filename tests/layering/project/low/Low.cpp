// Always returns 0 and pulls in no header of another unit.
int LowValue() {
  return 0;
}
