// Hands back a plain 0 and stands alone, without any include.
int TwinValue() {
  return 0;
}
