CREATE DATABASE /*!32312 IF NOT EXISTS*/ datos1;
USE datos1;
CREATE TABLE clientes (
  id int
) TYPE=MyISAM;
INSERT INTO clientes VALUES (1,'create table t (');
CREATE DATABASE a;CREATE TABLE t (
CREATE TABLE st (
