technique Water {}
