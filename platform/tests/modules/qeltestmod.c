/* A small run-time module for the loader tests. */
int QelTestAdd(int a, int b) { return a + b; }
const char* QelTestName(void) { return "qeltestmod"; }
