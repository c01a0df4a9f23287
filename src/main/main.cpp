// Program entry. The start-up sequence grows here as the layers arrive.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
