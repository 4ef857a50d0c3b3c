// Gives a fixed 0 without any include, hence without a dependency.
int BesideValue() {
  return 0;
}
